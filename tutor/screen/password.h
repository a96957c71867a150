// The teacher's password guarding menu items 2 to 4.
#pragma once

// Asks for the password on rows 19 to 25 and offers to change it; true when
// access is granted. Leaves rows 19-25 blank and the menu's help line drawn.
bool check_access();
