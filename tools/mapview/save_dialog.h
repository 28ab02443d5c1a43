// The viewer's save dialogs: a name typed without an extension gets the one of the file's kind,
// so that "huts" is saved as "huts.xml" and the open dialogs, filtered by extension, list it.
#pragma once

#include <QString>

class QWidget;

// The file chosen, or an empty text when the user cancelled. Start is the name or folder the
// dialog opens on; Suffix is the extension without its dot.
QString AskSaveFileName(QWidget* Parent, const QString& Title, const QString& Start,
                        const QString& Filter, const QString& Suffix);
