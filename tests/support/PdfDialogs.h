#pragma once
// Scripted dialogs whose printer set-up chooses a PDF file (the printer Qt offers without any
// installed), so that a test reads back what was printed.
#include "ScriptedDialogs.h"

#include <QPrinter>

class PdfDialogs : public ScriptedDialogs {
public:
    QString pdfPath;
    bool printerSetup(QPrinter& printer) override {
        ScriptedDialogs::printerSetup(printer);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfPath);
        return true;
    }
};
