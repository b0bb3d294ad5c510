// Message classes, index and registrar: see pyr_msgs.h.
