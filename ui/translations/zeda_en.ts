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
    <name>zeda::TFormAtualizaFirmware</name>
    <message>
        <source>Iniciando comunicação com o equipamento...</source>
        <translation>Starting communication with the device...</translation>
    </message>
    <message>
        <source>Salvando configurações...</source>
        <translation>Saving configurations...</translation>
    </message>
    <message>
        <source>Invocando bootloader...</source>
        <translation>Invoking the boot loader...</translation>
    </message>
    <message>
        <source>Atualizando firmware...</source>
        <translation>Updating firmware...</translation>
    </message>
    <message>
        <source>Resetando o equipamento...</source>
        <translation>Resetting the device...</translation>
    </message>
    <message>
        <source>Restaurando configurações...</source>
        <translation>Restoring configurations...</translation>
    </message>
    <message>
        <source>Atualizando Aplicação...</source>
        <translation>Updating Application...</translation>
    </message>
    <message>
        <source>Equipamento</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>Arquivo de boot loader</source>
        <translation>Boot loader file</translation>
    </message>
    <message>
        <source>Carregar arquivo de boot loader</source>
        <translation>Load boot loader file</translation>
    </message>
    <message>
        <source>&amp;Repetir</source>
        <translation>&amp;Retry</translation>
    </message>
    <message>
        <source>Repete o processo de atualização</source>
        <translation>Repeats the update process</translation>
    </message>
    <message>
        <source>Abortar</source>
        <translation>Abort</translation>
    </message>
    <message>
        <source>Finaliza o processo de atualização</source>
        <translation>Ends the update process</translation>
    </message>
    <message>
        <source>Clique Repetir para tentar novamente.</source>
        <translation>Click Retry to try again.</translation>
    </message>
    <message>
        <source>Fechar</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Atualizado com sucesso.</source>
        <translation>Updated successfully.</translation>
    </message>
    <message>
        <source>Versão: %s</source>
        <translation>Version: %s</translation>
    </message>
    <message>
        <source>Tem certeza que quer abortar a atualização?</source>
        <translation>Are you sure you want to abort the update?</translation>
    </message>
</context>
<context>
    <name>zeda::TFormComparacaoFrota</name>
    <message>
        <source>Comparação de configurações</source>
        <translation>Configuration comparison</translation>
    </message>
    <message>
        <source>Copiar CSV</source>
        <translation>Copy CSV</translation>
    </message>
    <message>
        <source>Copiar a tabela como CSV</source>
        <translation>Copy the table as CSV</translation>
    </message>
    <message>
        <source>Fechar</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Configuração</source>
        <translation>Configuration</translation>
    </message>
    <message>
        <source>Leitura</source>
        <translation>Reading</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>ok</translation>
    </message>
</context>
<context>
    <name>zeda::TFormConfiguracoes</name>
    <message>
        <source>Selecione pelo menos um coletor</source>
        <translation>Select at least one device</translation>
    </message>
    <message>
        <source>Configurar múltiplos coletores</source>
        <translation>Configure several devices</translation>
    </message>
    <message>
        <source>Configurações para %s</source>
        <translation>Configurations for %s</translation>
    </message>
    <message>
        <source>Fechar</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>&amp;Carregar do arquivo...</source>
        <translation>&amp;Load from file...</translation>
    </message>
    <message>
        <source>&amp;Salvar em arquivo...</source>
        <translation>&amp;Save to file...</translation>
    </message>
    <message>
        <source>Comparar</source>
        <translation>Compare</translation>
    </message>
    <message>
        <source>Ler as configurações de todos os equipamentos e mostrá-las lado a lado</source>
        <translation>Read the configurations of every device and show them side by side</translation>
    </message>
    <message>
        <source>Ler:</source>
        <translation>Read:</translation>
    </message>
    <message>
        <source>Decimal</source>
        <translation>Decimal</translation>
    </message>
    <message>
        <source>Hexa</source>
        <translation>Hex</translation>
    </message>
    <message>
        <source>&amp;Ler todas</source>
        <translation>&amp;Read all</translation>
    </message>
    <message>
        <source>&amp;Alt. todas</source>
        <translation>&amp;Change all</translation>
    </message>
    <message>
        <source>Alterar todas as configurações marcadas</source>
        <translation>Change all marked configurations</translation>
    </message>
    <message>
        <source>Salv. todas</source>
        <translation>Save all</translation>
    </message>
    <message>
        <source>Alterar e salvar em memória não-volátil todas as configurações marcadas</source>
        <translation>Change and save all marked configurations in non-volatile memory</translation>
    </message>
    <message>
        <source>Log:</source>
        <translation>Log:</translation>
    </message>
    <message>
        <source>Ler</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>Alterar</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>Alterar na memória do terminal</source>
        <translation>Change in the device's memory</translation>
    </message>
    <message>
        <source>Salvar</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Alterar e salvar em memória não-volátil</source>
        <translation>Change and save in non-volatile memory</translation>
    </message>
    <message>
        <source>Salvar configurações</source>
        <translation>Save configurations</translation>
    </message>
    <message>
        <source>Carregar configurações</source>
        <translation>Load configurations</translation>
    </message>
    <message>
        <source>Arquivos de configuração (*.ini)</source>
        <translation>Configuration files (*.ini)</translation>
    </message>
    <message>
        <source>Todos (*)</source>
        <translation>All (*)</translation>
    </message>
    <message>
        <source>%s esta configuração para todos os equipamentos?</source>
        <translation>%s this configuration on every device?</translation>
    </message>
    <message>
        <source>Houve erros na atualização.</source>
        <translation>There were errors in the update.</translation>
    </message>
    <message>
        <source>Marque pelo menos uma configuração para alterar.</source>
        <translation>Mark at least one configuration to change.</translation>
    </message>
    <message>
        <source>%s todas as configurações marcadas para todos os equipamentos?</source>
        <translation>%s all marked configurations on every device?</translation>
    </message>
    <message>
        <source>%s todas as configurações marcadas?</source>
        <translation>%s all marked configurations?</translation>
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
    <name>zeda::TFormExpandeOpcoes</name>
    <message>
        <source>Fechar</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Valor fora da faixa 0 a %1</source>
        <translation>Value outside the range 0 to %1</translation>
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
<context>
    <name>zeda::TFormResumoAtualizacao</name>
    <message>
        <source>Resultado da atualização</source>
        <translation>Update result</translation>
    </message>
    <message>
        <source>%d de %d equipamentos atualizados.</source>
        <translation>%d of %d devices updated.</translation>
    </message>
    <message>
        <source>Equipamento</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>Endereço</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Resultado</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>&amp;Copiar</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>Copia o resultado como texto</source>
        <translation>Copies the result as text</translation>
    </message>
    <message>
        <source>Fechar</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Atualizado</source>
        <translation>Updated</translation>
    </message>
    <message>
        <source>Atualizado - versão %s</source>
        <translation>Updated - version %s</translation>
    </message>
    <message>
        <source>Falhou</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>Abortado</source>
        <translation>Aborted</translation>
    </message>
    <message>
        <source>Versão anterior</source>
        <translation>Version before</translation>
    </message>
    <message>
        <source>Versão final</source>
        <translation>Version after</translation>
    </message>
    <message>
        <source>Inalterado</source>
        <translation>Unchanged</translation>
    </message>
    <message>
        <source>Falhou na etapa %d (%s)</source>
        <translation>Failed at step %d (%s)</translation>
    </message>
    <message>
        <source>Abortado na etapa %d (%s)</source>
        <translation>Aborted at step %d (%s)</translation>
    </message>
</context>
<context>
    <name>zeda::TFormZEDAPrincipal</name>
    <message>
        <source>Carregar arquivo de firmware</source>
        <translation>Load firmware file</translation>
    </message>
    <message>
        <source>Firmware files (*.imb *.bin)</source>
        <translation>Firmware files (*.imb *.bin)</translation>
    </message>
    <message>
        <source>Você deve executar esse programa como administrador para limpar a tabela ARP.</source>
        <translation>You must run this program as administrator to clear the ARP table.</translation>
    </message>
    <message>
        <source>Tabela ARP foi apagada com êxito.</source>
        <translation>The ARP table was cleared successfully.</translation>
    </message>
    <message>
        <source>Versão %s</source>
        <translation>Version %s</translation>
    </message>
    <message>
        <source>Ferramenta de manutenção dos equipamentos Brevanor.</source>
        <translation>Maintenance tool for Brevanor devices.</translation>
    </message>
    <message>
        <source>Esta função ainda não está disponível nesta versão do console.</source>
        <translation>This function is not available yet in this version of the console.</translation>
    </message>
    <message>
        <source>MJ: sim</source>
        <translation>MW: yes</translation>
    </message>
    <message>
        <source>MJ: não</source>
        <translation>MW: no</translation>
    </message>
    <message>
        <source>%d equipamento(s)</source>
        <translation>%d device(s)</translation>
    </message>
    <message>
        <source>Excluir o equipamento %s?</source>
        <translation>Delete the device %s?</translation>
    </message>
    <message>
        <source>Monitorar: sim</source>
        <translation>Monitor: yes</translation>
    </message>
    <message>
        <source>Monitorar: não</source>
        <translation>Monitor: no</translation>
    </message>
    <message>
        <source> (Monitorando)</source>
        <translation> (Monitoring)</translation>
    </message>
    <message>
        <source>&amp;Arquivo</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>&amp;Equipamentos</source>
        <translation>&amp;Devices</translation>
    </message>
    <message>
        <source>Avançado</source>
        <translation>Advanced</translation>
    </message>
    <message>
        <source>&amp;Mais</source>
        <translation>&amp;More</translation>
    </message>
    <message>
        <source>Idioma</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Aj&amp;uda</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>Carregar arquivo de firmware...</source>
        <translation>Load firmware file...</translation>
    </message>
    <message>
        <source>Atualizar firmware...</source>
        <translation>Update firmware...</translation>
    </message>
    <message>
        <source>Recarregar lista</source>
        <translation>Reload list</translation>
    </message>
    <message>
        <source>Selecionar todos</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>Copiar lista</source>
        <translation>Copy list</translation>
    </message>
    <message>
        <source>Ver config/status</source>
        <translation>View config/status</translation>
    </message>
    <message>
        <source>Configurações...</source>
        <translation>Configurations...</translation>
    </message>
    <message>
        <source>Testes de hardware...</source>
        <translation>Hardware tests...</translation>
    </message>
    <message>
        <source>Reset completo</source>
        <translation>Full reset</translation>
    </message>
    <message>
        <source>&amp;Reset completo</source>
        <translation>&amp;Full reset</translation>
    </message>
    <message>
        <source>Invocar Boot Loader</source>
        <translation>Invoke Boot Loader</translation>
    </message>
    <message>
        <source>Reset (só funciona em boot loader)</source>
        <translation>Reset (works only in boot loader)</translation>
    </message>
    <message>
        <source>Restaurar configurações...</source>
        <translation>Restore configurations...</translation>
    </message>
    <message>
        <source>Opções de busca...</source>
        <translation>Search options...</translation>
    </message>
    <message>
        <source>Adicionar equipamento...</source>
        <translation>Add device...</translation>
    </message>
    <message>
        <source>Limpar Tabela ARP</source>
        <translation>Clear ARP Table</translation>
    </message>
    <message>
        <source>Sobre o ZEDA...</source>
        <translation>About ZEDA...</translation>
    </message>
    <message>
        <source>Recarregar</source>
        <translation>Reload</translation>
    </message>
    <message>
        <source>Recarregar lista (F5)</source>
        <translation>Reload list (F5)</translation>
    </message>
    <message>
        <source>Firmware...</source>
        <translation>Firmware...</translation>
    </message>
    <message>
        <source>Carregar arquivo de firmware (Ctrl+O)</source>
        <translation>Load firmware file (Ctrl+O)</translation>
    </message>
    <message>
        <source>Atualizar</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>Atualizar firmware</source>
        <translation>Update firmware</translation>
    </message>
    <message>
        <source>Configs...</source>
        <translation>Configs...</translation>
    </message>
    <message>
        <source>Configurações</source>
        <translation>Configurations</translation>
    </message>
    <message>
        <source>Testes...</source>
        <translation>Tests...</translation>
    </message>
    <message>
        <source>Testes de hardware (Ctrl+T)</source>
        <translation>Hardware tests (Ctrl+T)</translation>
    </message>
    <message>
        <source>Chave...</source>
        <translation>Key...</translation>
    </message>
    <message>
        <source>Chave do equipamento</source>
        <translation>Device key</translation>
    </message>
    <message>
        <source>Usar chave</source>
        <translation>Use key</translation>
    </message>
    <message>
        <source>A porta 5546/udp está sendo usada por outra aplicação.</source>
        <translation>Port 5546/udp is being used by another application.</translation>
    </message>
    <message>
        <source>Após parar a aplicação, a lista de coletores será atualizada.</source>
        <translation>Once that application stops, the device list will be updated.</translation>
    </message>
    <message>
        <source>Monitorar novos equipamentos automaticamente</source>
        <translation>Monitor new devices automatically</translation>
    </message>
    <message>
        <source>Multi-janela: permite abrir múltiplas janelas de teste</source>
        <translation>Multi-window: allows opening several test windows</translation>
    </message>
    <message>
        <source>Arquivo de firmware a ser usado (duplo clique para alterar)</source>
        <translation>Firmware file to be used (double click to change)</translation>
    </message>
    <message>
        <source>Selecione um item</source>
        <translation>Select an item</translation>
    </message>
    <message>
        <source>Resetando...</source>
        <translation>Resetting...</translation>
    </message>
    <message>
        <source>Não foi possível restaurar as configurações.</source>
        <translation>The configurations could not be restored.</translation>
    </message>
    <message>
        <source>Arquivo de firmware não foi carregado.</source>
        <translation>The firmware file was not loaded.</translation>
    </message>
    <message>
        <source>Tem certeza que quer atualizar o firmware dos equipamentos selecionados?</source>
        <translation>Are you sure you want to update the firmware of the selected devices?</translation>
    </message>
    <message>
        <source>Atualizando...</source>
        <translation>Updating...</translation>
    </message>
    <message>
        <source>%s em %s</source>
        <translation>%s in %s</translation>
    </message>
    <message>
        <source>%d de %d</source>
        <translation>%d of %d</translation>
    </message>
</context>
<context>
    <name>zeda::TListaEquipamentos</name>
    <message>
        <source>Nº Série</source>
        <translation>Serial No.</translation>
    </message>
    <message>
        <source>Tipo</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Versão</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>IP:Porta</source>
        <translation>IP:Port</translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>MAC</source>
        <translation>MAC</translation>
    </message>
    <message>
        <source>Vs.Hw.</source>
        <translation>Hw.Ver.</translation>
    </message>
    <message>
        <source>Vs.BL</source>
        <translation>BL Ver.</translation>
    </message>
    <message>
        <source>CPU</source>
        <translation>CPU</translation>
    </message>
    <message>
        <source>Servidor</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>NetMask</source>
        <translation>NetMask</translation>
    </message>
    <message>
        <source>Gateway</source>
        <translation>Gateway</translation>
    </message>
</context>
<context>
    <name>zeda::TPainelDetalhes</name>
    <message>
        <source> - mais informações</source>
        <translation> - more information</translation>
    </message>
    <message>
        <source>MAC:</source>
        <translation>MAC:</translation>
    </message>
    <message>
        <source>Versão do hardware:</source>
        <translation>Hardware version:</translation>
    </message>
    <message>
        <source>Versão do boot loader:</source>
        <translation>Boot loader version:</translation>
    </message>
    <message>
        <source>CPU:</source>
        <translation>CPU:</translation>
    </message>
    <message>
        <source>Máscara de rede:</source>
        <translation>Network mask:</translation>
    </message>
    <message>
        <source>Gateway:</source>
        <translation>Gateway:</translation>
    </message>
    <message>
        <source>Mostrar coluna na lista</source>
        <translation>Show column in the list</translation>
    </message>
</context>
<context>
    <name>zeda::TVisaoConfigStatus</name>
    <message>
        <source>Configurações</source>
        <translation>Configurations</translation>
    </message>
    <message>
        <source>N/A</source>
        <translation>N/A</translation>
    </message>
    <message>
        <source>Configurações - SERVIDOR DIFERENTE</source>
        <translation>Configurations - DIFFERENT SERVER</translation>
    </message>
    <message>
        <source>Configurações - ERRO AO LER</source>
        <translation>Configurations - READ ERROR</translation>
    </message>
</context>
<context>
    <name>zeda::TSecaoStress</name>
    <message>
        <source>Stress</source>
        <translation>Stress</translation>
    </message>
    <message>
        <source>Parar</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Iniciar</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Comandos/segundo:</source>
        <translation>Commands/second:</translation>
    </message>
    <message>
        <source>Comandos OK:</source>
        <translation>Commands OK:</translation>
    </message>
    <message>
        <source>Comandos Erro:</source>
        <translation>Commands failed:</translation>
    </message>
    <message>
        <source>retransmitidos:</source>
        <translation>retransmitted:</translation>
    </message>
    <message>
        <source>Total de comandos:</source>
        <translation>Total commands:</translation>
    </message>
    <message>
        <source>Tempo decorrido:</source>
        <translation>Elapsed time:</translation>
    </message>
    <message>
        <source>N.Série</source>
        <translation>Serial No.</translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Erro</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Marque pelo menos um terminal para stress</source>
        <translation>Tick at least one terminal for the stress test</translation>
    </message>
    <message>
        <source>ontem </source>
        <translation>yesterday </translation>
    </message>
    <message>
        <source>(desde %s)</source>
        <translation>(since %s)</translation>
    </message>
</context>
</TS>
