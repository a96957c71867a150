// Setting up the exercise: the student enters the field's structure and
// places the decade and tone sets; the program then draws a random state.
#pragma once
#include "pathlab/lab_state.h"

void enter_field_structure(PathLab* lab);
void place_sets(PathLab* lab);
// Every cell of the three tables gets 0 or 1 with equal chance: telephone
// types, then outputs, then links (each link redrawn free or busy).
void randomise_state(PathLab* lab);
