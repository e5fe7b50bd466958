#pragma once
// Qt's own texts (the buttons of message boxes and dialog button boxes, the file and
// print dialogs, the text edit menu) in Simplified Chinese, like the rest of the
// program: 确定/取消/是/否 instead of OK/Cancel/Yes/No.
class QCoreApplication;

// Loads Qt's Chinese translations from Qt's translations folder and installs them in
// app; call once at start, before any window exists. False when they are missing
// (the package qt6-translations-l10n): the program then shows Qt's English texts.
bool installChineseTranslations(QCoreApplication& app);
