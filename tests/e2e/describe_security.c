/* Prints what a security descriptor in SDDL grants, as Windows reads it: describe_security SDDL
   writes "valid", "protected" or "inherited", then one line per access-control entry of its DACL,
   read with GetAce: "allow|deny MASK SID", MASK in hex. Exit 1 when the text is no descriptor. */
#include <windows.h>
#include <sddl.h>
#include <stdio.h>

int main(int count, char** arguments) {
  PSECURITY_DESCRIPTOR descriptor = NULL;
  if (count != 2 ||
      !ConvertStringSecurityDescriptorToSecurityDescriptorA(arguments[1], SDDL_REVISION_1, &descriptor, NULL) ||
      !IsValidSecurityDescriptor(descriptor))
    return 1;
  SECURITY_DESCRIPTOR_CONTROL control;
  DWORD revision;
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = NULL;
  if (!GetSecurityDescriptorControl(descriptor, &control, &revision) ||
      !GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) || !present || dacl == NULL)
    return 1;
  printf("valid\n%s\n", (control & SE_DACL_PROTECTED) ? "protected" : "inherited");
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    ACE_HEADER* ace = NULL;
    if (!GetAce(dacl, i, (void**)&ace)) return 1;
    if (ace->AceType != ACCESS_ALLOWED_ACE_TYPE && ace->AceType != ACCESS_DENIED_ACE_TYPE) {
      printf("other %u\n", ace->AceType);
      continue;
    }
    /* Allowed and denied entries share one layout. */
    ACCESS_ALLOWED_ACE* entry = (ACCESS_ALLOWED_ACE*)ace;
    char* sid = NULL;
    if (!ConvertSidToStringSidA((PSID)&entry->SidStart, &sid)) return 1;
    printf("%s %08lx %s\n", ace->AceType == ACCESS_ALLOWED_ACE_TYPE ? "allow" : "deny", entry->Mask, sid);
    LocalFree(sid);
  }
  LocalFree(descriptor);
  return 0;
}
