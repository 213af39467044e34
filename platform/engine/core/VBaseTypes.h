#pragma once
// Basic scalar types shared by the engine layer and the game.
#include <cstddef>
#include <cstdint>

// 32-bit boolean as stored in archives and editor variables.
typedef int BOOL;
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Engine result codes for operations that answer success or failure.
typedef int VBool;
