/* The benchmark's memory baseline: the least a C program needs to hyphenate
 * one word with libhyphen (load the patterns, hyphenate, print, free).
 *
 *   silbora_minimal PATTERNS WORD
 */
#include <hyphen.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { usage_status = 64, hyphens_slack = 5 };

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: silbora_minimal PATTERNS WORD\n");
        return usage_status;
    }
    HyphenDict* dict = hnj_hyphen_load(argv[1]);
    if (dict == NULL) {
        fprintf(stderr, "silbora_minimal: cannot load %s\n", argv[1]);
        return 1;
    }
    const char* word = argv[2];
    const int length = (int)strlen(word);
    char* hyphens = malloc((size_t)length + hyphens_slack);
    char** rep = NULL;
    int* pos = NULL;
    int* cut = NULL;
    if (hyphens == NULL) {
        return 1;
    }
    hnj_hyphen_hyphenate2(dict, word, length, hyphens, NULL, &rep, &pos, &cut);
    for (int i = 0; i < length; ++i) {
        putchar(word[i]);
        if ((hyphens[i] & 1) != 0 && i + 1 < length) {
            putchar('-');
        }
    }
    putchar('\n');
    free(rep);
    free(pos);
    free(cut);
    free(hyphens);
    hnj_hyphen_free(dict);
    return 0;
}
