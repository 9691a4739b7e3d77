// Course structures: dividers and walls, rim-lit, fading into their fog colour.
#define RIM
