// Qt Designer's description of TGeoMap: where it sits in the widget box, the header a form
// includes, and a new control with its default size.
#pragma once

#include <QObject>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

class TGeoMapDesignerPlugin : public QObject, public QDesignerCustomWidgetInterface {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QDesignerCustomWidgetInterface_iid)
  Q_INTERFACES(QDesignerCustomWidgetInterface)

 public:
  explicit TGeoMapDesignerPlugin(QObject* Parent = nullptr) : QObject(Parent) {}

  QString name() const override { return QStringLiteral("TGeoMap"); }
  QString group() const override { return QStringLiteral("Velmo"); }
  QString toolTip() const override;
  QString whatsThis() const override;
  QString includeFile() const override { return QStringLiteral("KVL_geomap.h"); }
  QIcon icon() const override { return {}; }
  bool isContainer() const override { return false; }
  QWidget* createWidget(QWidget* Parent) override;
  bool isInitialized() const override { return FInitialized; }
  void initialize(QDesignerFormEditorInterface*) override { FInitialized = true; }
  QString domXml() const override;

 private:
  bool FInitialized = false;
};
