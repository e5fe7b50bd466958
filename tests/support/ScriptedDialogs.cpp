/*
 * Each Dialogs override first records a Call, then takes the front of its own queue, falling back
 * to a fixed answer when that queue is empty. Answers are consumed in order, one per call of that
 * kind.
 */
#include "ScriptedDialogs.h"

QStringList ScriptedDialogs::texts() const {
    QStringList out;
    for (const Call& c : calls)
        out << c.text;
    return out;
}

// onCall receives the element already stored in calls. Because each override records before
// popping, a hook that scripts an answer changes the reply of the very call that triggered it.
void ScriptedDialogs::record(const Call& c) {
    calls.push_back(c);
    if (onCall)
        onCall(calls.back());
}

Dialogs::Answer ScriptedDialogs::message(const QString& text, const QString& caption,
                                         Buttons buttons, Icon icon) {
    record({"message", caption, text, buttons, icon, {}});
    if (!answers.empty()) {
        Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    // With no scripted answer, YesNo boxes get Yes and every other button set gets Ok.
    return buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
}

std::optional<QString> ScriptedDialogs::prompt(const QString& caption, const QString& label,
                                               const QString& defaultText) {
    // The label goes into Call::text, and buttons are always recorded as OkCancel.
    record({"prompt", caption, label, Buttons::OkCancel, Icon::None, defaultText});
    if (!prompts.empty()) {
        auto [answered, text] = prompts.front();
        prompts.pop_front();
        // A cancelled script returns nullopt; an answered one returns its text, which may be
        // empty.
        if (!answered)
            return std::nullopt;
        return text;
    }
    // An unscripted prompt is accepted with its default text.
    return defaultText;
}

QString ScriptedDialogs::openFile(const QString& caption, const QString& initialPath,
                                  const QString&) {
    record({"openFile", caption, initialPath, Buttons::OkCancel, Icon::None, {}});
    // An empty path is how a cancelled file dialog is reported.
    if (openPaths.empty())
        return {};
    QString p = openPaths.front();
    openPaths.pop_front();
    return p;
}

QString ScriptedDialogs::saveFile(const QString& caption, const QString& initialPath,
                                  const QString&) {
    record({"saveFile", caption, initialPath, Buttons::OkCancel, Icon::None, {}});
    if (!savePaths.empty()) {
        QString p = savePaths.front();
        savePaths.pop_front();
        return p;
    }
    return {};
}

bool ScriptedDialogs::printerSetup(QPrinter&) {
    // Only the kind is recorded; the printer's settings are not.
    record({"printerSetup", {}, {}, Buttons::OkCancel, Icon::None, {}});
    if (!printerAnswers.empty()) {
        bool a = printerAnswers.front();
        printerAnswers.pop_front();
        return a;
    }
    // An unscripted printer set-up is rejected.
    return false;
}
