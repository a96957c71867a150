// pathlab: the laboratory work on path search in a two-stage switching field.
#include "pathlab/lab_main.h"

int main() { return pathlab_main(); }
