// The menu loop: the menu over the background, the documents it shows and the launches.
#pragma once

/// The menu loop; never returns.
[[noreturn]] void MenuLoop();
