// Untextured parts of props and the course markers.
#define RIM
