/* The plainest C program doing the same dialogue: printf for every text,
 * scanf("%f") for the answers, float arithmetic for the figures. The yard
 * stick for what a start, a dialogue and an exit cost. */
#include <stdio.h>

int main(void) {
    float apartments = 0;
    float people = 0;
    printf("                   Vesprandel \n");
    printf("                        by Kestralmoor \n");
    printf("This little program will calculate the hot water requirements\n");
    printf("for any size building or house.    All the formulas used here\n");
    printf("have been compiled using ASHAE standards.   Results have been\n");
    printf("field tested and found to be remarkably accurate under almost\n");
    printf("all conditions.\n\n");
    printf("How many apartments:");
    fflush(stdout);
    if (scanf("%f", &apartments) != 1) {
        return 1;
    }
    printf("Average people per apartment:");
    fflush(stdout);
    if (scanf("%f", &people) != 1) {
        return 1;
    }
    float daily = apartments * people * 40;
    float hourly = daily * 0.14;
    float recovery = daily * 0.14;
    float heater = 1190 * hourly;
    float storage = daily * 0.2;
    float oil = heater / 140000;
    float gas = heater / 1050;
    printf("Requirements for a 100 degree rise demand system \n");
    printf(" Maximum Daily Demand (Gal per day)=%f\n", daily);
    printf(" Maximum hourly Demand (Gal per hr.)=%f\n", hourly);
    printf(" Heater Recovery Capacity (Gal per hr.)=%f\n", recovery);
    printf(" Heater Input Required (BTU per hr.)=%f\n", heater);
    printf(" Storage Tank Capacity (gallons)=%f\n", storage);
    printf(" Firing Rate Required (Gal Oil per hr.)=%f\n", oil);
    printf(" Firing Rate Required (Cubis feet Gas)=%f\n", gas);
    return 0;
}
