#pragma once
// Qt keeps state of its own in the user's configuration folder: its file
// dialog, when destroyed, writes the folders it visited, its side bar and its
// column widths to QtProject.conf there, and reads them back the next time.
// This program keeps nothing outside its own settings files, so that a copy
// run from its own folder leaves the user's folders as they were.

// Points the user scope of Qt's settings at a place where no file can be
// made (/dev/null is no folder): Qt's own state is neither read nor written.
// Call before anything of Qt uses its settings, in every process that shows
// a window. The program's own settings files do not go through Qt's settings.
void keepToolkitStateOutOfUserFolders();
