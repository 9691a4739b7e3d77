// Props: the theme's object texture, rim light.
#define MAIN_TEX
#define RIM
