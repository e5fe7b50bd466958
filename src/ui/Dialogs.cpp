/*
 * Keeps one global pointer to an installed Dialogs, with a function-local QtDialogs that get()
 * falls back to, so every caller reaches the same object. QtDialogs turns each request into a
 * modal Qt dialog parented by parentWidget() and maps its result onto the Dialogs enums.
 */
#include "Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace {
Dialogs* installed = nullptr;
}

Dialogs& Dialogs::get() {
    // Constructed on the first call and kept for the rest of the run; it is returned whenever the
    // installed pointer is null.
    static QtDialogs real;
    return installed ? *installed : real;
}

void Dialogs::install(Dialogs* dialogs) {
    installed = dialogs;
}

QWidget* Dialogs::parentWidget() {
    // A box opened while another dialog is modal goes above that dialog; otherwise the parent is
    // the active window, which may be null, leaving the box without a parent.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

Dialogs::Answer QtDialogs::message(const QString& text, const QString& caption, Buttons buttons,
                                   Icon icon) {
    QMessageBox box(parentWidget());
    box.setWindowTitle(caption);
    box.setText(text);
    switch (icon) {
    case Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    switch (buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        break;
    case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    // Any result not listed, Ok included, maps to No for a Yes/No box and to Ok otherwise, so a
    // question reads as Yes only when Yes was pressed.
    default:
        return buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
    }
}

std::optional<QString> QtDialogs::prompt(const QString& caption, const QString& label,
                                         const QString& defaultText) {
    bool ok = false;
    QString text =
        QInputDialog::getText(parentWidget(), caption, label, QLineEdit::Normal, defaultText, &ok);
    // ok is false only when the user cancelled; an accepted empty text still comes back as an
    // empty string, not nullopt.
    if (!ok)
        return std::nullopt;
    return text;
}

QString QtDialogs::saveFile(const QString& caption, const QString& initialPath,
                            const QString& filter) {
    // The caller asks before replacing: only it knows the name that will really be written
    // (a suffix may still be added).
    return QFileDialog::getSaveFileName(parentWidget(), caption, initialPath, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QString QtDialogs::openFile(const QString& caption, const QString& initialPath,
                            const QString& filter) {
    return QFileDialog::getOpenFileName(parentWidget(), caption, initialPath, filter);
}

bool QtDialogs::printerSetup(QPrinter& printer) {
    QPrintDialog dialog(&printer, parentWidget());
    // The dialog stores the chosen printer and options in printer itself; only Accepted counts as
    // going ahead.
    return dialog.exec() == QDialog::Accepted;
}
