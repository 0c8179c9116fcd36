// SPDX-FileCopyrightText: 2026 the Vesprandel authors
// SPDX-License-Identifier: MIT
/* The floor under what a run of the program can cost: a C program that
 * only reads the two answers and writes the very bytes the program writes
 * for 10 and 3, each prompt flushed before the wait, as the program does.
 * Built and linked the same way as the program, it measures what starting,
 * reading, writing and exiting cost on their own. */
#include <stdio.h>
#include <unistd.h>

static const char *const PIECES[] = {
    "                   Vesprandel \n"
    "                        by Kestralmoor \n"
    "This little program will calculate the hot water requirements\n"
    "for any size building or house.    All the formulas used here\n"
    "have been compiled using ASHAE standards.   Results have been\n"
    "field tested and found to be remarkably accurate under almost\n"
    "all conditions.\n"
    "\n"
    "How many apartments:",
    "Average people per apartment:",
    "Requirements for a 100 degree rise demand system \n"
    " Maximum Daily Demand (Gal per day)=1200.000000\n"
    " Maximum hourly Demand (Gal per hr.)=168.000000\n"
    " Heater Recovery Capacity (Gal per hr.)=168.000000\n"
    " Heater Input Required (BTU per hr.)=199920.000000\n"
    " Storage Tank Capacity (gallons)=240.000000\n"
    " Firing Rate Required (Gal Oil per hr.)=1.428000\n"
    " Firing Rate Required (Cubis feet Gas)=190.399994\n",
};

int main(void) {
    char input[4096];
    int lines = 0;  /* answers read so far: line ends seen */
    for (int i = 0; i < 3; ++i) {
        if (fputs(PIECES[i], stdout) == EOF || fflush(stdout) != 0) {
            return 1;
        }
        while (i < 2 && lines <= i) {
            const ssize_t count = read(0, input, sizeof input);
            if (count <= 0) {
                return 1;
            }
            for (ssize_t k = 0; k < count; ++k) {
                lines += input[k] == '\n';
            }
        }
    }
    return 0;
}
