// Export control: the shared library exports only what is marked.
#pragma once

#define VYR_EXPORT __attribute__((visibility("default")))
#define VYR_HIDDEN __attribute__((visibility("hidden")))
