// The first menu item: sign-in, results file, topic choice, the lesson.
#pragma once

void training();
