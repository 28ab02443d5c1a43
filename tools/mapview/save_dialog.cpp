#include "save_dialog.h"

#include <QFileDialog>

QString AskSaveFileName(QWidget* Parent, const QString& Title, const QString& Start,
                        const QString& Filter, const QString& Suffix) {
  QFileDialog dialog(Parent, Title, Start, Filter);
  dialog.setObjectName("saveDialog");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(Suffix);
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles().value(0);
}
