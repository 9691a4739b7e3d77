// The hills around the course.
#define RIM
