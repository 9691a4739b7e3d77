// Jelly: glossy, rim-lit, sinking into its own fog colour in the pit.
#define RIM
#define SPECULAR
