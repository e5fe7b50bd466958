#pragma once
// The words the main window uses for the exchanges with the instruments: what the
// notice panel says while one runs, and the message that ends it.
#include "link/Outcome.h"

#include <QString>

namespace ExchangeMessages {

struct Message {
    QString text;
    QString caption;
    bool operator==(const Message&) const = default;
};

// The message box for how an exchange ended; empty text for Outcome::None.
Message messageFor(const Link::Report& report);
// The notice panel while an exchange of this kind waits (Exchange::Kind).
QString waitText(int kind);
// The notice panel while a download receives.
QString progressText(qsizetype bytes);

} // namespace ExchangeMessages
