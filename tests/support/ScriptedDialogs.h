#pragma once
// Dialogs for tests: each call is recorded, and answered from a queue of scripted
// answers (a missing answer is the default: Ok/Yes for boxes, the default text for
// prompts, cancel for file and printer dialogs).
#include "ui/Dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

class ScriptedDialogs : public Dialogs {
public:
    struct Call {
        QString kind; // "message", "prompt", "saveFile", "openFile", "printerSetup"
        QString caption;
        QString text; // message text, prompt label, initial path
        Buttons buttons = Buttons::Ok;
        Icon icon = Icon::None;
        QString defaultText;
    };

    ScriptedDialogs() { Dialogs::install(this); }
    ~ScriptedDialogs() override { Dialogs::install(nullptr); }

    // Scripting.
    void answer(Answer a) { answers.push_back(a); }
    // nullopt scripts a cancelled prompt.
    void promptWith(const std::optional<QString>& text) {
        prompts.push_back({text.has_value(), text.value_or(QString())});
    }
    void saveAs(const QString& path) { savePaths.push_back(path); }
    void openWith(const QString& path) { openPaths.push_back(path); }
    void printerAnswer(bool accept) { printerAnswers.push_back(accept); }
    // Called at every message box, before it returns (for example to act while it "is open").
    std::function<void(const Call&)> onCall;

    QList<Call> calls;
    const Call& last() const { return calls.back(); }
    QStringList texts() const;
    void clear() { calls.clear(); }

    Answer message(const QString& text, const QString& caption, Buttons buttons,
                   Icon icon) override;
    std::optional<QString> prompt(const QString& caption, const QString& label,
                                  const QString& defaultText) override;
    QString saveFile(const QString& caption, const QString& initialPath,
                     const QString& filter) override;
    QString openFile(const QString& caption, const QString& initialPath,
                     const QString& filter) override;
    bool printerSetup(QPrinter& printer) override;

private:
    std::deque<Answer> answers;
    std::deque<std::pair<bool, QString>> prompts; // (answered, text)
    std::deque<QString> savePaths;
    std::deque<QString> openPaths;
    std::deque<bool> printerAnswers;
    void record(const Call& c);
};
