// weekday: read one integer and write the Portuguese name of the weekday it
// stands for (0 is Tuesday, each further unit one day back), then pause.

#include <stdint.h>
#include <stdio.h>

#include "platform/command.hpp"

int main()
{
    static const char *const names[] = {"domingo", "segunda", "terca", "quarta",
                                        "quinta",  "sexta",   "sabado"};

    // Whatever the read makes of the input, every 32-bit value names a day;
    // where it finds no number at all, the program goes on with 0, "terca".
    int input = 0;
    if (scanf("%d", &input) != 1) // NOLINT(cert-err34-c)
        input = 0;

    const uint32_t number = static_cast<uint32_t>(input);
    const uint32_t wrapped = 4294967294U - number;
    const uint32_t index = wrapped % 7U;

    // The name verbatim. (As the whole format string it would print the same,
    // having no '%', but compilers rightly flag a format that is no literal.)
    (void)printf("%s", names[index]);
    // A buffered stdout would otherwise put the name after the pause prompt.
    (void)fflush(stdout);

    (void)run_command("PAUSE");
    return 0;
}
