#pragma once
// What the test executable's main() provides to the tests.

#include "recordingboxes.h"

// The boxes that the application object's guard reports to.
RecordingBoxes& appBoxes();
