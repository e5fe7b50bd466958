#pragma once
// Every message box, question, text prompt, file dialog and printer dialog of the
// application goes through Dialogs::get(), so that tests can install a scripted
// implementation that answers and records what was asked.
#include <QString>
#include <optional>

class QPrinter;
class QWidget;

class Dialogs {
public:
    enum class Icon { None, Information, Warning, Error, Question };
    enum class Buttons { Ok, YesNo, OkCancel };
    enum class Answer { Ok, Cancel, Yes, No };

    virtual ~Dialogs() = default;

    // A modal message box; returns the button pressed (Ok for a plain box).
    virtual Answer message(const QString& text, const QString& caption,
                           Buttons buttons = Buttons::Ok, Icon icon = Icon::None) = 0;
    // A text prompt with a default; nullopt when cancelled.
    virtual std::optional<QString> prompt(const QString& caption, const QString& label,
                                          const QString& defaultText) = 0;
    // A save-file dialog; empty when cancelled. It does not ask about an existing file:
    // the caller does, for the name it will really write.
    virtual QString saveFile(const QString& caption, const QString& initialPath,
                             const QString& filter) = 0;
    // An open-file dialog for an existing file; empty when cancelled.
    virtual QString openFile(const QString& caption, const QString& initialPath,
                             const QString& filter) = 0;
    // A printer set-up dialog on the given printer; false when cancelled.
    virtual bool printerSetup(QPrinter& printer) = 0;

    // Convenience forms used throughout the windows.
    void info(const QString& text, const QString& caption) {
        message(text, caption, Buttons::Ok, Icon::Information);
    }
    void error(const QString& text, const QString& caption) {
        message(text, caption, Buttons::Ok, Icon::Error);
    }
    bool ask(const QString& text, const QString& caption) {
        return message(text, caption, Buttons::YesNo, Icon::Question) == Answer::Yes;
    }

    // The installed implementation (the real Qt one unless a test replaced it).
    static Dialogs& get();
    // Installs an implementation; nullptr restores the real one. Not owned.
    static void install(Dialogs* dialogs);
    // Parent for real dialogs: the active modal window, else the main window.
    static QWidget* parentWidget();
};

// The real dialogs, built on QMessageBox, QInputDialog, QFileDialog and QPrintDialog.
class QtDialogs : public Dialogs {
public:
    Answer message(const QString& text, const QString& caption, Buttons buttons,
                   Icon icon) override;
    std::optional<QString> prompt(const QString& caption, const QString& label,
                                  const QString& defaultText) override;
    QString saveFile(const QString& caption, const QString& initialPath,
                     const QString& filter) override;
    QString openFile(const QString& caption, const QString& initialPath,
                     const QString& filter) override;
    bool printerSetup(QPrinter& printer) override;
};
