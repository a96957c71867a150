// The scheme of the switching field: every switch as a crossbar of input and
// output lines, the links between the stages (solid when free, dashed when
// busy) and the number-receiving sets as lettered boxes above B outputs.
#pragma once
#include <string_view>

#include "pathlab/lab_state.h"

enum { SCHEME_X = 350, SCHEME_Y = 22, SCHEME_W = 282 };

void scheme_compute(const FieldStructure& f, SchemeGeometry* g);
// Interior height of the scheme panel for this field.
int scheme_height(const FieldStructure& f, const SchemeGeometry& g);
void draw_scheme(PathLab* lab);
// state: 1 free (solid), 0 busy (dashed)
void draw_link_state(PathLab* lab, int a, int j, int state);
// The box of a set above output `output_number`, in the current colour.
void draw_set(PathLab* lab, int output_number, std::string_view letter);
