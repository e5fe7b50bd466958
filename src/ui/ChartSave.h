#pragma once
// Saving a chart picture as a BMP file, shared by the chart windows: the save dialog (through
// Dialogs), the ".bmp" rule, the question before a file is replaced and the success box.
//
// The name chosen gets ".bmp" only when it does not end so already (any letter case), and the
// question is asked about that final name: the file that would really be overwritten.
#include <QString>

class QImage;

namespace ChartSave {

inline const QString kFolderName = QStringLiteral("曲线图");

// Creates folder when it is missing; reports "不能创建" and the folder when it cannot.
bool makeFolder(const QString& folder);

// The file name written for a name chosen in the dialog.
QString bmpName(const QString& chosen);

// Shows the save dialog starting in startFolder and writes the picture as chosen; then shows
// successText under successCaption. A cancelled dialog or a "否" to the replace question
// writes nothing and shows nothing more. Returns whether the file was written.
bool save(const QImage& picture, const QString& startFolder, const QString& successText,
          const QString& successCaption);

// Prints the picture stretched into the upper half of one page (margins of a twelfth of the
// page) on the printer chosen in the printer dialog. Without a usable printer it says
// "没有可供使用的打印机"; a cancelled dialog prints nothing and says nothing.
void print(const QImage& picture);

} // namespace ChartSave
