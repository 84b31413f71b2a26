// Audio interface of the console stand-in.
#pragma once

typedef void (*AIDCallback)();

void AIInit(void *stack);
