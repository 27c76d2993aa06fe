/*
 * Holds the texts shared across the program, empty until they are assigned.
 */
#include "capture/configuration_texts.h"

std::string codecHandlerText;
std::string directDrawLibraryText;
std::string directDrawEntryText;
