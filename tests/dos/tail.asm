; A DOS program for the launch tests: writes the command tail it was given (the PSP's bytes
; from offset 80h: the length byte, the text and the CR after it) to TAIL.OUT in the current
; directory, and ends with exit code 0 (1 when the file cannot be made).
;
; nasm -f bin tail.asm         a .COM image (loaded at 100h, every segment register on the PSP)
; nasm -f bin -DMZ tail.asm    an "MZ" .EXE (DS and ES on the PSP, CS on the code)

%ifdef MZ
%define HEADER_BYTES 32
        org 0
        db 'MZ'
        dw (file_end - $$) % 512        ; bytes in the last 512-byte page
        dw ((file_end - $$) + 511) / 512 ; pages
        dw 0                            ; relocations
        dw HEADER_BYTES / 16            ; header size in paragraphs
        dw 0x20                         ; paragraphs needed beyond the image (the stack)
        dw 0xFFFF                       ; paragraphs wanted beyond the image
        dw 0                            ; SS, relative to the image
        dw 0x200                        ; SP
        dw 0                            ; checksum
        dw 0                            ; IP
        dw 0                            ; CS, relative to the image
        dw 0x1C                         ; relocation table (empty)
        dw 0                            ; overlay
        times HEADER_BYTES - ($ - $$) db 0
%define BASE HEADER_BYTES               ; the code's offsets count from the image, not the file
%else
        org 0x100
%define BASE 0
%endif

PSP_TAIL equ 0x80

start:
        mov bp, ds                      ; the PSP
        push cs
        pop ds
        mov dx, out_name - BASE
        mov ah, 0x3C                    ; create file
        xor cx, cx
        int 0x21
        jc failed
        mov bx, ax
        mov ds, bp
        xor cx, cx
        mov cl, [PSP_TAIL]
        add cx, 2                       ; the length byte and the CR too
        mov dx, PSP_TAIL
        mov ah, 0x40                    ; write
        int 0x21
        mov ah, 0x3E                    ; close
        int 0x21
        mov ax, 0x4C00
        int 0x21
failed:
        mov ax, 0x4C01
        int 0x21

out_name:
        db 'TAIL.OUT', 0
file_end:
