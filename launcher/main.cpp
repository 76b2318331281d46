// silbora: boots the virtual PC and runs the hyphenation checker on it.
#include "launcher/launcher.h"

int main(int argc, char** argv) { return launcher::run(argc, argv); }
