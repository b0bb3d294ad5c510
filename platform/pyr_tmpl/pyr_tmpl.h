// Template library layer: umbrella header.
#pragma once
