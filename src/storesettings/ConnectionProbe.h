#pragma once
// Tries the store that a set of settings chooses, the way the program will connect to it,
// and says in the user's words whether it can be used: which server or file was tried and,
// for a failure, what to put right (host not reached, wrong or missing password, no such
// database or user, no rights). A server role that may only read passes with a note that
// saving will be refused.
#include "store/StoreConfig.h"

#include <QString>

class ConnectionProbe {
public:
    struct Verdict {
        bool usable = false;
        // Connected, but the role may not change the measurements.
        bool readOnly = false;
        // The user's words.
        QString text;
        // The server's or file's own text of a failure, for the administrator; empty when
        // usable.
        QString detail;
    };

    // programFolder: where an SQLite store keeps its data.db.
    explicit ConnectionProbe(QString programFolder);

    Verdict run(const StoreConfig& config) const;

private:
    Verdict runServer(const StoreConfig& config) const;
    Verdict runFile() const;

    QString programFolder_;
};
