// The hole: the walls and floor of the pit under its opening.
#define PIT
