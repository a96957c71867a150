// The labs of labs.txt at the top of the tree, in its order, for the tests
// that check what each lab brings (its files, its installed entry).
#pragma once
#include <string>
#include <vector>

std::vector<std::string> labs_list();
