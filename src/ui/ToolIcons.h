#pragma once
// The tool bar's 32x32 icons, drawn in code so the application carries no image files.
#include <QIcon>

namespace ToolIcons {
QIcon save();
QIcon spreadsheet();
QIcon processInclinometer();
QIcon queryInclinometer();
QIcon querySensors();
QIcon aliasNames();
QIcon boreholes();
QIcon manual();
} // namespace ToolIcons
