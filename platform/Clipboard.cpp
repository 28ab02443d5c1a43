/*
 * Offers a bitmap's image on the Qt system clipboard, or clears the clipboard when the image is
 * null.
 */
#include "Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "TBitmap.h"

void CopyBitmapToClipboard(const TBitmap& Picture) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (Picture.Image().isNull()) {
    clipboard->clear();
    return;
  }
  clipboard->setImage(Picture.Image());
}
