#pragma once
// The program's version, in one place: the version resource and `kesta --version` include it;
// the top CMakeLists.txt reads the four numbers below into project(VERSION), from which
// `kesta-replay --version` and the package take it. Keep each number on its own #define line.

#define KESTA_VERSION_MAJOR 1
#define KESTA_VERSION_MINOR 0
#define KESTA_VERSION_PATCH 0
#define KESTA_VERSION_BUILD 1

#define KESTA_VERSION_STR_(x) #x
#define KESTA_VERSION_STR(x) KESTA_VERSION_STR_(x)

// "1.0.0.1": what --version prints and the package's version.
#define KESTA_VERSION_TEXT                                                                                   \
    KESTA_VERSION_STR(KESTA_VERSION_MAJOR)                                                                   \
    "." KESTA_VERSION_STR(KESTA_VERSION_MINOR) "." KESTA_VERSION_STR(                                        \
        KESTA_VERSION_PATCH) "." KESTA_VERSION_STR(KESTA_VERSION_BUILD)

// "1, 0, 0, 1": the form of the version resource's FileVersion and ProductVersion strings.
#define KESTA_VERSION_RESOURCE_TEXT                                                                          \
    KESTA_VERSION_STR(KESTA_VERSION_MAJOR)                                                                   \
    ", " KESTA_VERSION_STR(KESTA_VERSION_MINOR) ", " KESTA_VERSION_STR(                                      \
        KESTA_VERSION_PATCH) ", " KESTA_VERSION_STR(KESTA_VERSION_BUILD)
