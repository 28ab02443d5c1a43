// The system clipboard as a receiver of pictures.
#pragma once

class TBitmap;

// Replaces the clipboard's content with a copy of Picture. A bitmap without pixels leaves the
// clipboard empty: there is no picture to offer, and an older one must not be pasted instead.
void CopyBitmapToClipboard(const TBitmap& Picture);
