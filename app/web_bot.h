// The page's bot mode (index.html?bot&...): the bot session of `onestroke --headless` (the
// headless host, its recording services and the bot driver, app/bot_session.h) in the page, so
// that replies come from the same code as on the desktop. Frames run only when a command asks
// for them, on the headless host's exact clock; nothing runs on animation frames. The canvas
// shows the game as it stands after each command (the renderer draws outside the frames, so
// drawing never changes what a command does).
//
// The page's script (web/page.js) turns the query into the command line, copies the files the
// options name into the module's file system before main runs, and offers
// window.onestroke.command(line), which calls onestroke_bot_command below. web/bot.mjs speaks
// the protocol on stdin and stdout through it (docs/bot-protocol.md, "In the browser").
#pragma once

#include <string>

#include "app_options.h"

namespace app {

// Starts the bot session (options.headless is set); the outcome reaches the page's script: the
// ready line, or an exit status with what the desktop binary would print (an option the
// browser lacks, a level pack that cannot be read). Returns that status (0 once ready).
int StartWebBot(const AppOptions& options);

// Ends the bot mode's start with `status` and what the desktop binary would have written to
// stdout and stderr, for the page's script (Module.bot.exit).
void ExitWebBot(int status, const std::string& out, const std::string& err);

}  // namespace app
