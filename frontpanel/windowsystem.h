#pragma once

// Settings for the window system that must be made before the application object exists.
// Both programs call this first thing in main(); an explicit setting in the environment wins.
void prepareWindowSystem();
