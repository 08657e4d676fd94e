/* Opens a PPD file with libcups's parser and closes it: the peer of the
 * description compiler in bench/peer_instructions.sh. With "-" it does
 * nothing, which gives the cost of starting the process. */
#include <cups/ppd.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: ppd_open FILE|-\n");
    return 2;
  }
  if (strcmp(argv[1], "-") == 0) return 0;
  ppd_file_t* ppd = ppdOpenFile(argv[1]);
  if (ppd == NULL) {
    int line = 0;
    ppd_status_t status = ppdLastError(&line);
    fprintf(stderr, "ppd_open: %s: %s at line %d\n", argv[1], ppdErrorString(status), line);
    return 1;
  }
  printf("%s: %d groups, %d attributes\n", argv[1], ppd->num_groups, ppd->num_attrs);
  ppdClose(ppd);
  return 0;
}
