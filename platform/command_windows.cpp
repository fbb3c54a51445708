#include "command.hpp"

#include <stdlib.h>

int run_command(const char *command)
{
    return system(command); // NOLINT(cert-env33-c): that is the job
}
