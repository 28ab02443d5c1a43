// The boundary between the window and the map control: whatever the control raises is shown as a
// message box with its reason, never let through to Qt's event loop.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QWidget>
#include <exception>
#include <new>

// Runs Action; an exception becomes a message box titled Title. False when one was raised.
template <typename Action>
bool Guarded(QWidget* Parent, const QString& Title, Action&& action) {
  try {
    action();
    return true;
  } catch (const std::bad_alloc&) {
    QMessageBox::critical(Parent, Title, QObject::tr("Not enough memory."));
  } catch (const std::exception& e) {
    QMessageBox::critical(Parent, Title, QString::fromStdString(e.what()));
  }
  return false;
}
