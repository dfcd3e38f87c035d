#pragma once
// The window's frame loop, and in the browser build the page around it.
//
// On the desktop the loop runs frames until the game quits. In the browser it
// hands one frame per animation frame to the browser (which shows it, runs
// the page and stops while the tab is hidden) and never returns. There the
// page reaches the game through:
//   Module.runScript(text): a console script run in the window, with the words
//     and output of --exec ({status, out, err});
//   visibility changes: the app going to the background and back, as a phone's;
//   notices for the player (storage refused, a save that cannot be kept);
// and the store tells the page after each committed write, which copies the
// save folder to IndexedDB (web/page.js).
namespace front {

class Window;

int RunFrames(Window& w);

}  // namespace front
