; A DOS program for the page's tests: shows a line, waits for a key (the BIOS keyboard call),
; writes the key's ASCII code and scan code to KEY.OUT in the current directory, and ends
; with exit code 0 (1 when the file cannot be made).
;
; nasm -f bin key.asm          a .COM image

        org 0x100

start:
        mov dx, prompt
        mov ah, 0x09                    ; write a $-ended string
        int 0x21
        xor ah, ah                      ; wait for a key: AL its ASCII code, AH its scan code
        int 0x16
        mov [key], ax
        mov dx, out_name
        mov ah, 0x3C                    ; create file
        xor cx, cx
        int 0x21
        jc failed
        mov bx, ax
        mov dx, key
        mov cx, 2
        mov ah, 0x40                    ; write
        int 0x21
        mov ah, 0x3E                    ; close
        int 0x21
        mov ax, 0x4C00
        int 0x21
failed:
        mov ax, 0x4C01
        int 0x21

prompt:
        db 'KEY.COM waits for a key.', 13, 10, '$'
out_name:
        db 'KEY.OUT', 0
key:
        dw 0
