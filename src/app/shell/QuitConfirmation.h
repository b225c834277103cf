#pragma once

#include <string>

namespace qw::app {

// The question both ways of quitting ask (Ctrl+Q and the status menu's "Quit"): the
// queued analytics events are uploaded first, when the user allows it, whatever the
// answer; then a modal alert asks, and "Quit" terminates the application. While a screen
// holds something typed that is not stored, or an ended work session or the work-session
// settings wait for the database, the question says first that it will be lost; "Quit"
// makes one last attempt to store what waits.
class QuitConfirmation {
public:
    // Answers whether the user chose to quit (the application has then been told to
    // terminate).
    static bool ask();
    // Whether the question is up now.
    static bool asking();
    // Closes every quit question that is up as "Cancel" (the person left while it was up),
    // and no other question: one asked under it waits for its answer still.
    static void closeQuestions();

    static constexpr const char* MessageText = "Are you sure you want to quit Quindleway?";
    // The informative text for a support address (empty: the sentence naming it is left
    // out), opened by what quitting would lose (empty: nothing is).
    static std::string informativeText(const std::string& supportEmail, const std::string& lost = std::string());
    // What quitting now would lose, in sentences ("" when nothing): the work sessions'
    // first, then the screens'.
    static std::string lostByQuitting();
    // One last attempt to store what the work sessions keep for the database, at quit
    // (also on SIGINT and SIGTERM). It waits at most the database's busy timeout.
    static void saveBeforeQuitting();
    // The build's support address (QW_SUPPORT_EMAIL, empty by default).
    static std::string supportEmail();
};

} // namespace qw::app
