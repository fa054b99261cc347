<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="pt_BR">
<context>
    <name>zeda::Mensagens</name>
    <message>
        <source>Erro desconhecido.</source>
        <translation>Unknown error.</translation>
    </message>
</context>
<context>
    <name>zeda::TFormConfiguracoesBusca</name>
    <message>
        <source>Portas inválidas na lista.</source>
        <translation>Invalid ports in the list.</translation>
    </message>
    <message>
        <source>Endereço de rede inválido.</source>
        <translation>Invalid network address.</translation>
    </message>
    <message>
        <source>Máscara de rede inválida.</source>
        <translation>Invalid network mask.</translation>
    </message>
    <message>
        <source>Combinação inválida de IP/máscara.</source>
        <translation>Invalid IP/mask combination.</translation>
    </message>
    <message>
        <source>Opções para buscar coletores</source>
        <translation>Options for searching devices</translation>
    </message>
    <message>
        <source>Sub-redes adicionais</source>
        <translation>Additional subnets</translation>
    </message>
    <message>
        <source>Endereço</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Máscara</source>
        <translation>Mask</translation>
    </message>
    <message>
        <source>&amp;Adicionar</source>
        <translation>&amp;Add</translation>
    </message>
    <message>
        <source>Remover</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Nome DNS:</source>
        <translation>DNS name:</translation>
    </message>
    <message>
        <source>Resolver</source>
        <translation>Resolve</translation>
    </message>
    <message>
        <source>Portas adicionais (além da porta padrão 5546)</source>
        <translation>Additional ports (besides the default port 5546)</translation>
    </message>
    <message>
        <source>Lista de portas (UDP), separadas por vírgula:</source>
        <translation>List of ports (UDP), separated by commas:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Aguarde...</source>
        <translation>Please wait...</translation>
    </message>
    <message>
        <source>O nome &apos;%s&apos; não foi encontrado no DNS.</source>
        <translation>The name &apos;%s&apos; was not found in the DNS.</translation>
    </message>
</context>
<context>
    <name>zeda::TFormConfirmacao</name>
    <message>
        <source>Confirmação</source>
        <translation>Confirmation</translation>
    </message>
    <message>
        <source>&amp;Sim</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>&amp;Não</source>
        <translation>&amp;No</translation>
    </message>
</context>
<context>
    <name>zeda::TFormEntrarSenha</name>
    <message>
        <source>Entrar senha de criptografia</source>
        <translation>Enter encryption password</translation>
    </message>
    <message>
        <source>Informar senha de criptografia:</source>
        <translation>Enter the encryption password:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>zeda::TFormMostrarGrupo</name>
    <message>
        <source>Fechar</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>zeda::TFormNovoEquipamento</name>
    <message>
        <source>Adicionar equipamento</source>
        <translation>Add device</translation>
    </message>
    <message>
        <source>IP:</source>
        <translation>IP:</translation>
    </message>
    <message>
        <source>Número de série:</source>
        <translation>Serial number:</translation>
    </message>
    <message>
        <source>Porta:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>Padrão</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;Ok</translation>
    </message>
    <message>
        <source>&amp;Cancelar</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>Informe um IP válido.</source>
        <translation>Enter a valid IP.</translation>
    </message>
    <message>
        <source>Informe um número de série válido.</source>
        <translation>Enter a valid serial number.</translation>
    </message>
    <message>
        <source>Informe uma porta válida (inteiro entre 0 e 65535)</source>
        <translation>Enter a valid port (integer between 0 and 65535)</translation>
    </message>
</context>
<context>
    <name>zeda::TFormProtegerChave</name>
    <message>
        <source>Definir chave de criptografia</source>
        <translation>Set encryption key</translation>
    </message>
    <message>
        <source>Proteger com nova senha de criptografia:</source>
        <translation>Protect with a new encryption password:</translation>
    </message>
    <message>
        <source>Confirme a senha:</source>
        <translation>Confirm the password:</translation>
    </message>
    <message>
        <source>Desproteger</source>
        <translation>Unprotect</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Informe a senha.</source>
        <translation>Enter the password.</translation>
    </message>
    <message>
        <source>Senhas não conferem.</source>
        <translation>Passwords do not match.</translation>
    </message>
</context>
</TS>
