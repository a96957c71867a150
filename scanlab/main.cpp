#include "scanlab/scan_frame.h"

int main() { return scanlab_main(); }
