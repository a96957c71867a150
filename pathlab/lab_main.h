// The main sequence of the path-search laboratory, from the splash picture
// to the final wait. Returns 1 when there is no graphics screen; every other
// way out ends the process (status 0) through the graphics backend.
#pragma once

int pathlab_main();
